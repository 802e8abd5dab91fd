#pragma once

#include <QWidget>

// A white strip 41 (or 42) pixels high with a stretched background picture;
// its children are placed at the pixel positions the layout gives.
class ToolStrip : public QWidget {
    Q_OBJECT
public:
    explicit ToolStrip(int height, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
