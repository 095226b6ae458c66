#pragma once
// The editor window: frameless, 1200 x 800, titled "Lumaweave". Later parts fill it with
// the timeline, the layout canvas and the tool panel.
#include "app/startup.h"

#include <QWidget>

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

signals:
    void sent_Administrator();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    lw::TitlePressCounter titlePresses_;
};
