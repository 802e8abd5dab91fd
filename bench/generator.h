#pragma once

#include <QDate>

class Database;

// Writes a realistic workshop into an open, empty database: job types, employees
// (some without a job type), working days of wage rows with piece-rate and fixed
// monthly wage employees, rewards and penalties, and a few deleted employees whose
// rows stay behind; the change log of the last working days. The same seed
// gives the same file.
struct WorkshopSpec {
    int employees = 500;
    int jobTypes = 8;
    int days = 1095;     // working days (Sundays off), ending at lastDay
    int rewards = 50000; // JK rows
    int deleted = -1;    // deleted employees with orphaned rows; -1: about 2 %
    // Working days at the end with a change log: each day's save of every row,
    // a correction now and then, the rewards and the monthly closing.
    int logDays = 313; // a year
    unsigned seed = 1;
    QDate lastDay = QDate::currentDate();
    // Piece work by work lines: a price table of styles × processes, and on the
    // last lineDays working days (-1: all) each employee present has this many
    // lines, his day row their sum. 0: no price table, no lines.
    int linesPerDay = 0;
    int lineDays = -1;
    int styles = 10, processes = 8;
    bool linesForAll = false; // fixed-wage employees too (the benchmark's full load)
};

struct WorkshopSize {
    int employees = 0;
    int salaryRows = 0;
    int jkRows = 0;
    int lineRows = 0, priceItems = 0;
    int logRows = 0;
    QDate firstDay, lastDay;
};

WorkshopSize generateWorkshop(Database &db, const WorkshopSpec &spec);
