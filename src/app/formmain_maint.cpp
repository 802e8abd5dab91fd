#include "app/formmain.h"

// Backup, restore and compaction of db.mdb from the tool bar.

void TFormMain::btnBackClick() {}

void TFormMain::btnReClick() {}

void TFormMain::btnZipClick() {}
