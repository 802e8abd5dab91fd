#pragma once

#include <QRect>
#include <QWidget>

class QPushButton;

// A white strip 41 (or 42) pixels high with a stretched background picture;
// its children are placed at the pixel positions the layout gives.
class ToolStrip : public QWidget {
    Q_OBJECT
public:
    explicit ToolStrip(int height, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A push button at a fixed pixel place on a strip or panel, named for tests and styles.
QPushButton *placedButton(QWidget *parent, const char *name, const QString &caption, QRect geometry);
