#include "app/totalstation/T2.h"

int T2::ConfigureRobotRadio() { return 1; }
int T2::ConfigureRadioModem() { return 1; }
int T2::SetLevelMode(int) { return 0; }
int T2::PollLevel() { return 0; }
void T2::ReadLevelOnce(CWnd*) {}
int T2::GetLaserPointerIntensity() { return -1; }
int T2::SetLaserPointerIntensity(int) { return 0; }
int T2::SendClear() { return 0; }
int T2::SendEdmModeCommand() { return 0; }
int T2::SendPrismConstant(int, CWnd*) { return 0; }
int T2::SendSearch() { return 0; }
int T2::PollLock() { return 0; }
