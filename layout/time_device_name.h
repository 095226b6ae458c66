#pragma once
// The column of device-row labels at the left of the timeline: one label per device row,
// 25 pixels per row so that it lines up with the timeline's rows. A left press on a label
// selects that row; the selected row is shown in dark red. GUI thread only.
//
// The canvas builder calls clear_device() and set_dx_pair(deviceCounters().dxWaterBlocks,
// deviceCounters().dxFans) (layout/controllersetup.h) before a rebuild, then
// init_device(code, row) for every row; the main window calls select_device(row) when a
// row is selected elsewhere and connects send_fannum to its receive_edit_fan.
#include <QLabel>
#include <QVector>
#include <QWidget>

namespace lw {

class time_device_name : public QWidget {
    Q_OBJECT
public:
    explicit time_device_name(QWidget* parent = nullptr);

    // The DX pair counters of the confirmed set-up (water blocks of code 2 and fans of code
    // 4); they decide the names of rows created afterwards.
    void set_dx_pair(int dxWaterBlocks, int dxFans);
    // Creates the label of a row (replacing one it had); a code without a timeline name,
    // or a row outside 0..79, creates none.
    // own: the name a network controller's server gives it (its row shows that instead).
    void init_device(int deviceType, int row, const QString& own = QString());
    // Removes every label (the set-up is rebuilt).
    void clear_device();
    // Selects a row: its label turns dark red, the previous one back to normal; emits
    // chnage_bar(row). -1 deselects.
    void select_device(int row);

    int selectedRow() const { return selected_; }
    int previousRow() const { return previous_; }
    QLabel* label(int row) const; // nullptr when the row has none

    static const char* const normalStyle;
    static const char* const selectedStyle;

signals:
    void chnage_bar(int row);  // the selected row changed
    void send_fannum(int row); // the user clicked a row

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVector<QLabel*> labels_; // one per row, nullptr where none
    QLabel* spare_ = nullptr;
    int selected_ = 0, previous_ = 0;
    int dxWaterBlocks_ = 0, dxFans_ = 0;
    QPoint pressPos_;
};

} // namespace lw
