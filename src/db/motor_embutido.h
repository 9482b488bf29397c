#pragma once
// The embedded Firebird engine's configuration of an installation. The
// system's firebird.conf runs the embedded engine in Super mode, where the
// first process that opens a database file locks everybody else out; the
// desktop, the parameters program, the companion and the unattended task all
// open the same file at once, so every program of the installation points the
// engine at a configuration of its own, in SuperClassic mode.

#include <filesystem>
#include <string>

namespace fiscora {

// Where the engine's own files (plugins, character sets, messages) were
// found when the program was built.
struct MotorFirebird {
    std::filesystem::path raiz;
};

// Lays the configuration folder `pasta` (firebird.conf, plugins.conf,
// databases.conf and links to the engine's plugins, character sets and
// messages) when it is missing or differs from this version's. Returns false
// when the engine is not installed where it was found at build time or the
// folder cannot be written; nothing is left half written.
bool preparaPastaMotor(const std::filesystem::path& pasta, const MotorFirebird& motor);

// Points this process's Firebird client at the configuration beside the
// program (folder `firebird`), laying it first when needed. Runs once per
// process, before its first Firebird call; an administrator's own FIREBIRD
// variable is left alone. Later calls do nothing.
void usaMotorDaInstalacao();

// The text of the installation's firebird.conf (for tests and the README).
const std::string& textoFirebirdConf();

}  // namespace fiscora
