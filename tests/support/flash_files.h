#pragma once

// The files a programming run against chip-sim needs: the loader image the
// boot ROM gets, and a program file of numbered S2 records; and the flash
// image chip-sim should hold after programming it.

#include "chipwright/loader/srecord.h"
#include "sim/chip/loader_image.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The loader image chip-sim runs for deviceCode; false when the file cannot be written.
inline bool WriteLoaderImage(const QString& path, int deviceCode) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const std::vector<uint8_t> image = sim::loaderImageFor(deviceCode);
    return file.write(reinterpret_cast<const char*>(image.data()),
                      static_cast<qint64>(image.size())) == static_cast<qint64>(image.size());
}

// `records` S2 records of `recordBytes` each from `at`, then an S8 end; the
// data bytes differ from record to record. Returns the data, empty when the
// file cannot be written.
inline std::vector<uint8_t> WriteProgramFile(const QString& path, uint32_t at, int records,
                                             int recordBytes) {
    std::vector<uint8_t> data;
    std::string text;
    for (int r = 0; r < records; ++r) {
        std::vector<uint8_t> bytes(static_cast<size_t>(recordBytes));
        for (int i = 0; i < recordBytes; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(r * 37 + i * 5 + 1);
        data.insert(data.end(), bytes.begin(), bytes.end());
        text +=
            chipwright::FormatDataRecord(3, at + static_cast<uint32_t>(r * recordBytes), bytes) +
            "\r\n";
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QByteArray::fromStdString(text + "S804000000FB\r\n")) < 0)
        return {};
    return data;
}

// The whole flash of flashSize bytes from flashStart, erased, with data
// programmed at `at`: what chip-sim's --dump holds after a good run.
inline QByteArray ExpectedFlash(int flashSize, uint32_t flashStart, uint32_t at,
                                const std::vector<uint8_t>& data) {
    QByteArray flash(flashSize, '\xFF');
    const auto offset = static_cast<qsizetype>(at - flashStart);
    for (size_t i = 0; i < data.size(); ++i)
        flash[offset + static_cast<qsizetype>(i)] = static_cast<char>(data[i]);
    return flash;
}

}  // namespace testsupport
