#pragma once
// One controller in the page's list: a rounded grey tile with the program's mark, dark red
// while selected. Releasing the mouse on a tile that is not selected asks for it.
#include <QPixmap>
#include <QWidget>

class ControllerBox : public QWidget {
    Q_OBJECT
public:
    ControllerBox(int shownIndex, int slot, QWidget* parent = nullptr);

    int shownIndex() const { return shownIndex_; }
    int slot() const { return slot_; }
    int boxtype() const { return boxtype_; }
    void setBoxtype(int boxtype);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

signals:
    void box_true(int shownIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const int shownIndex_;
    const int slot_;
    int boxtype_ = 0;
    bool selected_ = false;
    QPixmap logo_;
};
