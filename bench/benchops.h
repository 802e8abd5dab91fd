#pragma once

#include "generator.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct BenchContext {
    QString dir;
    QString file;
    WorkshopSize size;
};

struct BenchOp {
    std::string name;
    std::function<void()> ours{};
    std::function<void()> literal{}; // empty: no statement plan to compare with
    int literalRuns = 0;             // 0: as many as ours
    std::function<void()> setup{};
    std::function<void()> teardown{};
    std::function<void()> beforeEach{}; // run before every timed run of ours, not timed
};

class Database;
std::vector<BenchOp> benchOps(BenchContext &ctx);
// backup and compact; in benchmaint.cpp.
void addMaintenanceOps(std::vector<BenchOp> &ops, BenchContext &ctx, const std::shared_ptr<Database> &db);
// pinyin search and import; in benchimport.cpp.
void addImportOps(std::vector<BenchOp> &ops, BenchContext &ctx, const std::shared_ptr<Database> &db);
// the work lines' save, opening and output report; in benchlines.cpp.
void addLineOps(std::vector<BenchOp> &ops, BenchContext &ctx, const std::shared_ptr<Database> &db);
