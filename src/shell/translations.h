#pragma once

// Qt's own texts (standard buttons, edit menus, file dialogs, the calendar) in
// Chinese, whatever the system's locale is: every text the user sees is Chinese.
namespace Translations {
// Loads qtbase_zh_CN.qm from Qt's translation directory and makes Chinese the
// default locale. False when the catalogue is not installed (the buttons then
// stay English, nothing else changes).
bool install();
} // namespace Translations
