// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the libcdio back ends share. Only this folder includes libcdio.

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <cdio/mmc_hl_cmds.h>
#include <cdio/mmc_ll_cmds.h>

#include <string>

#include "platform/cdaudio/DiscNames.h"
#include "platform/cdaudio/Toc.h"
#include "platform/modules/SystemLibrary.h"

namespace cdaudio {

// The libcdio calls of the drives and of a sheet's CD-Text file. A disc
// image plays without them (its sheet is libcue's), so libcdio is loaded at
// the first drive listed or opened, or CD-Text file read, not at every
// start.
#define QV_CDIO_FUNCTIONS(X)  \
  X(cdio_log_set_handler)     \
  X(cdio_get_devices)         \
  X(cdio_free_device_list)    \
  X(cdio_open)                \
  X(cdio_open_am)             \
  X(cdio_destroy)             \
  X(cdio_get_first_track_num) \
  X(cdio_get_num_tracks)      \
  X(cdio_get_track_lsn)       \
  X(cdio_get_track_format)    \
  X(cdio_get_cdtext)          \
  X(cdtext_init)              \
  X(cdtext_data_init)         \
  X(cdtext_destroy)           \
  X(cdtext_get_const)         \
  X(mmc_get_tray_status)      \
  X(mmc_test_unit_ready)      \
  X(mmc_eject_media)          \
  X(mmc_close_tray)

struct CdioLibrary {
  QV_CDIO_FUNCTIONS(QV_LIBRARY_FIELD)
};

// libcdio, loaded by the first call and kept. It reports problems through a
// process-wide log that prints to stderr: we keep its first warning instead
// and say what matters in one line of our own (TakeCdioMessage). Null when
// the library or one of its functions is not there.
const CdioLibrary* LibCdio();
// Loads libcdio, and with it its log as above, before a call that may log.
inline void QuietCdio() {
  LibCdio();
}
// The first warning or error libcdio logged on this thread since the last
// call, then forgotten.
std::string TakeCdioMessage();

// The table of contents libcdio reads from `cdio`; false when it reads none.
bool ReadCdioToc(CdIo_t* cdio, Toc* toc);

// The names in a disc's CD-Text, from its first language block (libcdio
// hands its strings over as UTF-8, whether the block is Latin-1 or not);
// empty without CD-Text.
DiscNames ReadCdioNames(CdIo_t* cdio, const Toc& toc);
// The same from CD-Text that libcdio holds.
DiscNames NamesFromCdio(const cdtext_t* cdtext, const Toc& toc);

}  // namespace cdaudio
