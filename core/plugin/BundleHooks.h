#pragma once
// The four functions every bundle defines and the framework calls to learn which plug-in the bundle
// carries and to make its effect. Each bundle links exactly one definition of each.

class CInsertFX;

// The display name, constant for the life of the loaded bundle.
const char* getPluginName();
// The four-character plug-in id, characters packed big-end first ('Xcvl').
int getPluginID();
// True only for a bundle whose effect takes a side-chain input. Audio thread allowed.
bool getPluginHasSidechain();
// A new, fully constructed effect; the caller owns it. Main thread.
CInsertFX* createFXInstance();

// Optional: false for a bundle whose effect is itself a limiter, so the shell runs no output-limiter
// stage (its limiter parameters stay, for interchangeable states, but change nothing). The framework's
// weak default answers true; a bundle that defines it does so next to its other four hooks.
bool getPluginHasOutputLimiter();
