#include "settle/closedmark.h"

namespace {
// What each kind of figures says: after the total, on the sheet and slips, on the
// statement, on the detail's pay total.
struct MarkTexts {
    const char *label, *sheet, *statement, *detail;
};
const MarkTexts &markTexts(ClosedMark::Kind kind) {
    static const MarkTexts texts[] = {
        {"", "", "", ""},
        {"  已结账", "已结账：结账时记下的金额", "已结账：明细为现在的数据，末行为结账时记下的实发工资", ""},
        {"  已结账（现在的数据与结账时不同：%1）", "已结账：结账时记下的金额（现在的数据与之不同）",
         "已结账：明细为现在的数据，末行为结账时记下的实发工资", ""},
        {"  已结账（现在的数据）", "已结账：现在的数据", "已结账：现在的数据", "已结账，按现在的数据"},
        {"  部分已结账（现在的数据）", "部分已结账：现在的数据", "部分已结账：现在的数据", "部分已结账，按现在的数据"},
    };
    return texts[kind];
}
} // namespace

QString ClosedMark::labelText() const {
    const QString text = QString::fromUtf8(markTexts(kind).label);
    return kind == RecordedChanged ? text.arg(current.fixed2()) : text;
}

QString ClosedMark::sheetText() const {
    return QString::fromUtf8(markTexts(kind).sheet);
}

QString ClosedMark::statementText() const {
    return QString::fromUtf8(markTexts(kind).statement);
}

QString ClosedMark::detailNote() const {
    return QString::fromUtf8(markTexts(kind).detail);
}
