#pragma once

#include <QString>

// The two nodes every job-type tree has besides the job types: the root that
// shows everyone, and the node of employees whose job type is none or gone.
// The staff list's last group header reads the same.
namespace JobTypeNodes {
inline const QString All = QStringLiteral("全部工种");
inline const QString Unclassified = QStringLiteral("未分类");
} // namespace JobTypeNodes
