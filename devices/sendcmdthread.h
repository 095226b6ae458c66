#pragma once
// One command sender per box (index 0..19; 16 is the keyboard, 17 the memory modules).
// Each lives on a thread of its own and receives the playback engine's frame signals,
// queued; it acts only when the box argument equals its index.
#include <QThread>

class sendcmdthread : public QThread {
    Q_OBJECT
public:
    explicit sendcmdthread(int index, QObject* parent = nullptr);
    int index() const { return index_; }

    // Select commands (called directly from the GUI thread): light a whole port or clear it.
    void device_cmd(int box, int port, int on);
    void device_cmd36(int box, int port, int on);
    void device_cmdtemp(int box, int port, int on);
    void device_API(int box, int port, int on);
    void device_cmd180(int box, int port, int on);
    void device_cmdbrawnMem(int box, int port, int on);

signals:
    void send_rgb(int red, int green, int blue, int led, int row);

public slots:
    void send_Command(int box, int port, int blockId, int on, int motion);
    void send_Command_36(int box, int port, int blockId, int on, int motion);
    void send_Command_temp(int box, int port, int blockId, int on, int motion);
    void send_Command_180(int box, int port, int blockId, int on, int motion);
    void send_Command_API(int box, int port, int blockId, int on, int motion);
    void send_Command_t20GT(int on, int blockId, int box, int motion);
    void send_Command_brawnMem(int on, int module, int blockId, int box, int motion);

private:
    const int index_;
};
