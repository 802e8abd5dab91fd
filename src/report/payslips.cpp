#include "report/payslips.h"

#include "data/datetext.h"

#include <algorithm>

namespace PaySlips {

using Report::Band;
using Report::Box;

namespace {

constexpr double kLine = 7;       // a header or value line
constexpr double kTitleLine = 6;  // range and date above each strip
constexpr double kCutSpace = 8.5; // the gap that holds the cut line
const QColor kHeaderFill(255, 211, 38);

struct Column {
    const char *title;
    double width;
};
// 180 mm across, as the payroll sheet.
const Column kColumns[] = {{"序号", 12}, {"姓名", 20}, {"工种", 26},     {"工作量", 16}, {"基本工资", 22},
                           {"奖励", 18}, {"扣罚", 18}, {"实发工资", 24}, {"签字", 24}};
constexpr double kWidth = 180;

Box textBox(double left, double top, double width, double height, const QString &text, Qt::Alignment align,
            bool frame) {
    Box b;
    b.rect = QRectF(left, top, width, height);
    b.text = text;
    b.align = align;
    b.frame = frame;
    return b;
}

// A money cell written as the payroll sheet writes it, so both agree to the cent.
void setMoney(Box &b, const std::optional<Money> &v) {
    if (!v)
        return;
    b.text = v->grouped2();
    b.number = v->toDouble();
    b.numberFormat = QStringLiteral("#,##0.00");
}

Band strip(const PayrollSheet::Line &l, int lineNo, const QString &title, const QDate &today, const QString &mark) {
    Band band{0, {}};
    Box head = textBox(0, 0, kWidth * 0.7, kTitleLine, title, Qt::AlignLeft | Qt::AlignVCenter, false);
    head.name = QStringLiteral("SlipTitle");
    head.font = QStringLiteral("黑体");
    head.fontPx = 15;
    if (!mark.isEmpty()) {
        head.text += QStringLiteral("  ") + mark;
        head.shrinkToFit = true;
    }
    band.boxes << head;
    Box date = textBox(kWidth * 0.7, 0, kWidth * 0.3, kTitleLine, QStringLiteral("日期：") + DateText::shortText(today),
                       Qt::AlignRight | Qt::AlignVCenter, false);
    date.name = QStringLiteral("SlipDate");
    band.boxes << date;

    const QString values[] = {QString::number(lineNo), l.name, l.className, moneyText(l.quantity)};
    const std::optional<Money> *money[] = {&l.base, &l.reward, &l.penalty, &l.paid};
    QList<Box> cells;
    double x = 0;
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        Box h = textBox(x, kTitleLine, kColumns[c].width, kLine, QString::fromUtf8(kColumns[c].title), Qt::AlignCenter,
                        true);
        h.name = QStringLiteral("SlipHead%1").arg(c);
        h.fill = kHeaderFill;
        band.boxes << h;
        const bool numeric = c >= 3 && c <= 7;
        Box v = textBox(x, kTitleLine + kLine, kColumns[c].width, kLine, QString(),
                        numeric ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter, true);
        v.name = QStringLiteral("SlipCell%1").arg(c);
        if (numeric) {
            v.font = QStringLiteral("Arial");
            v.shrinkToFit = true;
        }
        if (c < 4)
            v.text = values[c];
        else if (c < 8)
            setMoney(v, *money[c - 4]);
        else if (!l.note.isEmpty())
            v.text = l.note;
        if (c == 0)
            v.number = lineNo;
        else if (c == 3 && l.quantity)
            v.number = l.quantity->toDouble();
        // A long name or job type: two lines (the value line grows) or cut with "…".
        if (!numeric)
            Report::fitToWidth(v);
        cells << v;
        x += kColumns[c].width;
    }
    double valueLine = kLine;
    for (const Box &v : std::as_const(cells))
        valueLine = std::max(valueLine, Report::linesHeightMm(v));
    for (Box &v : cells)
        v.rect.setHeight(valueLine);
    band.boxes << cells;
    // The cut line: dashes across the page in the gap below the strip.
    const double bottom = kTitleLine + kLine + valueLine;
    Box cut = textBox(0, bottom + 2, kWidth, kCutSpace - 4, QStringLiteral("- ").repeated(60).trimmed(),
                      Qt::AlignCenter, false);
    cut.name = QStringLiteral("CutLine");
    cut.font = QStringLiteral("Arial");
    cut.wordWrap = false;
    band.boxes << cut;
    band.height = bottom + kCutSpace;
    return band;
}

Band footerBand() {
    Box page = textBox(79, 1, 21, 5, QString(), Qt::AlignCenter, false);
    page.name = QStringLiteral("Page");
    page.font = QStringLiteral("Arial");
    page.pageFormat = QStringLiteral("第%1页");
    return Band{6, {page}};
}

} // namespace

QString titleText(const QDate &from, const QDate &to) {
    return DateText::dottedText(from) + QStringLiteral("——") + DateText::dottedText(to) + QStringLiteral("工资条");
}

Report::PageSpec defaultSpec() {
    return Report::PageSpec{{210, 297}, {15, 15, 15, 15}};
}

Report::Document build(const QList<PayrollSheet::Line> &lines, const QString &title, const QDate &today,
                       const Report::PageSpec &spec, const QString &mark) {
    Report::BandReport r;
    r.name = QStringLiteral("工资条");
    r.spec = spec;
    r.footer = footerBand();
    for (int i = 0; i < lines.size(); ++i) {
        PayrollSheet::Line l = lines[i];
        const bool anyMoney = l.base || l.reward || l.penalty || l.paid;
        // Nothing to pay and nothing to say: no slip to hand out.
        if (!anyMoney && l.note.isEmpty())
            continue;
        // Parts that cancel out are still a pay, of 0.00, signed for like any other.
        if (!l.paid && l.note.isEmpty())
            l.paid = Money();
        // The number is the sheet's, so a slip is found on the sheet.
        r.rows << strip(l, i + 1, title, today, mark);
    }
    return Report::paginate(r);
}

} // namespace PaySlips
