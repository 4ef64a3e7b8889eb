#pragma once
// The five scanning settings and their one record in the configuration database.
namespace velpo {

constexpr const char* ConfigTable = "ConfigurazioniGenerali";

struct GeneralConfiguration {
    int operatingMode = 1, selectKey = 1, scanKey = 2, inversionMode = 1, latencyMs = 1500;
};
// The values a fresh installation starts with; also used for stored values outside their domain.
constexpr GeneralConfiguration InstallationDefaults{};

// Reads the record into the program-wide settings. An empty table or an unreadable record is
// an error; values outside their domain are replaced by the installation defaults.
void ReadGeneralConfiguration();
// Writes the five settings into the record. A failure is reported and the settings stay in
// memory; it never ends the program.
void SaveGeneralConfiguration();

}  // namespace velpo
