#pragma once
// The panel shown on the configuration page when no controller can be used: a warning
// picture, the message in yellow, "Rescan", and, so that nobody is stuck without hardware,
// a way on with the virtual rig. When a controller was found that this user may not open,
// it says so and how to fix it.
#include <QWidget>

class QLabel;
class QPushButton;

class warning_view : public QWidget {
    Q_OBJECT
public:
    explicit warning_view(QWidget* parent = nullptr);

    void setMessage(const QString& text);
    QString message() const;
    // Empty text hides the notice.
    void setPermissionNotice(const QString& text);
    QString permissionNotice() const;
    void setVirtualRigOffered(bool offered);
    void retranslate();

    QPushButton* rescanButton() const { return rescan_; }
    QPushButton* virtualRigButton() const { return virtualRig_; }

signals:
    void rescan_signal();
    void virtual_rig_signal();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    QLabel* picture_;
    QLabel* message_;
    QLabel* notice_;
    QPushButton* rescan_;
    QPushButton* virtualRig_;
};
