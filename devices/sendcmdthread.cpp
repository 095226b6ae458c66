#include "devices/sendcmdthread.h"

// Stand-in until report building arrives: the slots accept their calls and send nothing.
sendcmdthread::sendcmdthread(int index, QObject* parent) : QThread(parent), index_(index) {}

void sendcmdthread::device_cmd(int, int, int) {}
void sendcmdthread::device_cmd36(int, int, int) {}
void sendcmdthread::device_cmdtemp(int, int, int) {}
void sendcmdthread::device_API(int, int, int) {}
void sendcmdthread::device_cmd180(int, int, int) {}
void sendcmdthread::device_cmdbrawnMem(int, int, int) {}
void sendcmdthread::send_Command(int, int, int, int, int) {}
void sendcmdthread::send_Command_36(int, int, int, int, int) {}
void sendcmdthread::send_Command_temp(int, int, int, int, int) {}
void sendcmdthread::send_Command_180(int, int, int, int, int) {}
void sendcmdthread::send_Command_API(int, int, int, int, int) {}
void sendcmdthread::send_Command_t20GT(int, int, int, int) {}
void sendcmdthread::send_Command_brawnMem(int, int, int, int, int) {}
