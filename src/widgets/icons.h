#pragma once

#include <QIcon>
#include <QPixmap>

// The picture lists of the main window, by position, and the named pictures.
namespace Icons {
// Positions in il1 and il2.
enum TreePicture { TreeArrow = 0, TreeHouse = 1, TreeFolder = 2 };
enum RowPicture { RowPerson = 0, RowPencil = 1, RowArrow = 2 };
// Positions in il3.
enum StaffPicture { StaffPerson = 0, StaffSelected = 2 };

QIcon il1(int index);  // 16 x 24: 0 arrow on red, 1 house, 2 folder (job-type trees)
QIcon il2(int index);  // 16 x 20: 0 person on green, 1 pencil on blue, 2 arrow on red (list rows)
QIcon il3(int index);  // 45 x 45: 0 person on green, 1 and 2 person on red (staff list)
QIcon menu(int index); // 16 x 16: popup menu pictures (ilBuico)
QPixmap picture(const QString &name, QSize size); // res/<name>.svg rendered at size
QIcon pictureIcon(const QString &name, QSize size);
} // namespace Icons
