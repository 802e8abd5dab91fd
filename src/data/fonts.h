#pragma once

// Maps the font names the windows and reports are drawn with to fonts that
// carry the Chinese glyphs here: WenQuanYi Micro Hei for the sans faces (黑体,
// MS Sans Serif, Tahoma), AR PL UMing for 宋体, Liberation Sans for Arial.
namespace Fonts {
void install();
} // namespace Fonts
