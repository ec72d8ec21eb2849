// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The class record folder ("records = FOLDER"): one folder that every device of a class shares
// (a school share, a folder a sync engine keeps the same everywhere, a USB stick). Each device
// keeps its own record where it is and writes its games into the folder as a plain file of its
// own, the page's export (JSON lines), replaced whole after each game; it never writes another's
// file, and never puts a database there (a sync engine or a share would copy or lock one
// mid-write). Adaptive practice and the report read every file of the folder beside the
// device's own record, each game once.
#include <string>
#include <vector>

#include "record/game_record.h"
#include "result/result.h"

namespace gq {

class HistoryStore;

// This device's name in the folder: the computer's host name ("computer" when it has none).
std::string ThisDeviceName();
// The file of the device in the folder: FOLDER/gorbel-qex-record-DEVICE.jsonl, the device's name
// with anything but letters, digits, - and _ written as _.
std::string DeviceFileIn(const std::string& folder, const std::string& device);
// Writes every game of the record as the device's file in the folder, replacing it whole.
Status WriteDeviceFile(HistoryStore& store, const std::string& folder, const std::string& device);
// The player's games in the record at historyPath (when it exists) and in every record of the
// folder, each game once however often copied, oldest first; the folder's games left out for a
// child its gorbel-qex-class.conf forgets. A folder that cannot be read is an error, with why.
Result<std::vector<GameRecord>> GamesWithFolder(const std::string& historyPath,
                                                const std::string& folder,
                                                const std::string& player);

}  // namespace gq
