/*
 * Loads a small fixed set of job types, employees, wages, rewards and penalties in one
 * transaction, for tests that compare settlement sums worked out by hand. Salary and reward rows
 * refer to employees by id, and employees to job types by id, with 0 for none.
 */
#include "settlefixture.h"

#include "support/tempdb.h"

void fillSettleFixture(TempDb &t) {
    t.db().transaction([&t] {
        t.addClass(1, QStringLiteral("木工"));
        // The apostrophe breaks any query that pastes the name in unescaped.
        t.addClass(2, QStringLiteral("O'Brien's 组"));
        t.addClass(3, QStringLiteral("全部工种"));
        t.addClass(4, QStringLiteral("未分类"));
        t.addClass(5, QStringLiteral("空工种"));
        t.addWorker(3, QStringLiteral("张三"), 1);
        t.addWorker(1, QStringLiteral("李四"), 2);
        t.addWorker(2, QStringLiteral("王五"), 0);
        t.addWorker(5, QStringLiteral("赵六"), 3);
        t.addWorker(4, QStringLiteral("钱七"), 4);
        t.addWorker(6, QStringLiteral("孙八"), 1);
        t.addSalary(3, QStringLiteral("2012-05-31"), QStringLiteral("计件"), 2, 5.5, 11);
        // 999 is not 2 x 7, so this April row shows up clearly if it slips into a May sum.
        t.addSalary(3, QStringLiteral("2012-04-30"), QStringLiteral("计件"), 2, 7, 999);
        t.addSalary(3, QStringLiteral("2012-05-01"), QStringLiteral("计件"), 2, 10, 20);
        t.addSalary(3, QStringLiteral("2012-06-01"), QStringLiteral("计件"), 2, 100, 200);
        t.addSalary(1, QStringLiteral("2012-05-10"), QStringLiteral("月固定工资"), 0, 0, 100);
        t.addSalary(5, QStringLiteral("2012-05-15"), QStringLiteral("计件"), 0, 0, 0);
        t.addJk(1, 1, -100, QStringLiteral("2012-05-20"), QStringLiteral("迟到"));
        t.addJk(2, 2, 50, QStringLiteral("2012-05-31"), QStringLiteral("全勤"));
        t.addJk(3, 2, 30.5, QStringLiteral("2012-05-15"), QStringLiteral("加班"));
        t.addJk(4, 2, 10, QStringLiteral("2012-06-01"));
        t.addJk(5, 4, -20, QStringLiteral("2012-05-01"), QStringLiteral("损坏"));
    });
}
