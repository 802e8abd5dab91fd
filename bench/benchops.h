#pragma once

#include "generator.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

struct BenchContext {
    QString dir;
    QString file;
    WorkshopSize size;
};

struct BenchOp {
    std::string name;
    std::function<void()> ours;
    std::function<void()> literal; // empty: no statement plan to compare with
    int literalRuns = 0;           // 0: as many as ours
    std::function<void()> setup;
    std::function<void()> teardown;
};

std::vector<BenchOp> benchOps(BenchContext &ctx);
