#include "report/reports.h"

namespace Reports {

void showPayrollSheet(AppContext &, const PayrollInput &) {}

void showPersonalStatement(AppContext &, const StatementInput &) {}

} // namespace Reports
