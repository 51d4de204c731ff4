// Temporary bodies of what the immediate packets hand to parts not built
// yet: InSim's buttons, the connecting screen's
// message box, the master server's
// tagged packets and skin downloads. Each does nothing and says so once in
// the log where something was asked of it.
#include "net/local.h"

void PassButtonPacketToInSim(int, const uint8_t*, int)
{
    LogNotAvailableOnce(MutableNet.buttonsNoted, "PassButtonPacketToInSim");
}

int ShowConnectingMessage(const char*) { return 0; }

void SendMasterPacket(int, const uint8_t*, int)
{
    LogNotAvailableOnce(MutableNet.masterPacketNoted, "SendMasterPacket");
}

void QueueSkinDownload(const char*, const char*)
{
    LogNotAvailableOnce(MutableNet.skinDownloadNoted, "QueueSkinDownload");
}
