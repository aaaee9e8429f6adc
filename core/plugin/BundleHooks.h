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
