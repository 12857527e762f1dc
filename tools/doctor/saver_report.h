#pragma once

#include <ostream>

namespace doctor {

// Loads the saver named by the process environment (its program path) as the saver itself
// would, and explains it in plain words on `out`: where its settings file and data folder are
// and by which rule, every key that differs from its default, what became of every list entry,
// whether each picture decodes, the font the captions will really use, and which player each
// track goes to, whether it looks playable and where the sound goes (the sound server or ALSA
// device reached, or none). Needs the QGuiApplication. Returns the exit
// code: 0 when the saver will show at least one picture, 1 otherwise.
int WriteSaverReport(std::ostream& out);

}  // namespace doctor
