#pragma once

class TempDb;

// A small workshop in May 2012 whose sums are worked out by hand:
//   job types (table order): 木工, O'Brien's 组, 全部工种, 未分类, 空工种 (no employees)
//   employees (table order, ids out of order):
//     3 张三 木工        days 5/1 (qty 10, 20) and 5/31 (qty 5.5, 11); 4/30 and 6/1 outside May
//     1 李四 O'Brien's 组 one fixed-wage day 5/10 (qty 0, 100), penalty -100 on 5/20
//     2 王五 none         no day; rewards 30.5 on 5/15 and 50 on 5/31, 10 on 6/1
//     5 赵六 "全部工种"   one day 5/15 with wage 0
//     4 钱七 "未分类"     penalty -20 on 5/1
//     6 孙八 木工        nothing
// May gives 实发合计:91.50 (31 + 80.5 - 20).
void fillSettleFixture(TempDb &t);
