#pragma once
// What the readers expect around them in a fuzzing run: an application object and message
// boxes answered at once (the updater tells the user about a bad file).

namespace fuzz {

void PreparaEntorno(int *argc, char ***argv);

} // namespace fuzz
