#include "data/fonts.h"

#include <QFont>
#include <QStringList>

namespace Fonts {

void install() {
    const QString sans = QStringLiteral("WenQuanYi Micro Hei");
    const QString serif = QStringLiteral("AR PL UMing CN");
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {sans});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {sans});
    QFont::insertSubstitutions(QStringLiteral("黑体"), {sans});
    QFont::insertSubstitutions(QStringLiteral("SimHei"), {sans});
    // The Chinese and English names need separate entries, since substitution goes by name.
    QFont::insertSubstitutions(QStringLiteral("宋体"), {serif, QStringLiteral("AR PL UMing TW"), sans});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {serif, sans});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), sans});
}

} // namespace Fonts
