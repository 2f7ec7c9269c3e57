#pragma once
// SANE set up for the tests with its "test" backend: two small virtual devices whose feeder
// holds ten sheets. SANE reads where its configuration lives once per process, so every test
// of the program writes the same folder.

#include <QByteArray>

namespace test {

// Names only the backends given (one a line) and adds mas to the test backend's settings
// (its page delivered in small chunks: "read-limit true\nread-limit-size 2048\n").
void ConfiguraSane(const QByteArray &backends, const QByteArray &mas = {});

} // namespace test
