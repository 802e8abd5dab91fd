/*
 * Accepts or refuses typed names; rows A, A, empty give row 1 as a duplicate, since each row meets
 * the later ones before the next is checked for emptiness.
 */
#include "staff/staffchecks.h"

namespace StaffChecks {

QString workerName(const QString &name) {
    return name.isEmpty() ? QStringLiteral("姓名无填写") : QString();
}

Refusal jobTypeNames(const QStringList &names) {
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].isEmpty())
            return {i, QStringLiteral("不要留空行")};
        for (int j = i + 1; j < names.size(); ++j) {
            if (names[j] == names[i])
                return {j, QStringLiteral("名称重复")};
        }
    }
    return {};
}

} // namespace StaffChecks
