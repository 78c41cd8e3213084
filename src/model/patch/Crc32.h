#pragma once
// The CRC-32 of zip and BPS: reflected, polynomial 0xEDB88320, start and final xor 0xFFFFFFFF.

#include <QByteArrayView>
#include <QtGlobal>

namespace mossgrove::patch {

quint32 Crc32(QByteArrayView bytes);

}  // namespace mossgrove::patch
