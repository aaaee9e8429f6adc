"""Writes a flanger state of the older parameter layout with our own "ppCh" codec (tests/params).

usage: legacy_state.py OUT
Old ids: "FlangerSpread" held the mix, "FlangerMIX" the LFO speed, "FlangerLFOSpeed" the depth and
"FlangerLFODepth" the spread. One id keeps the unfilled "%i" fields of the oldest states.
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "params"))
import ppch_reference  # noqa: E402

records = [
    ("#FX#kPad1FX0FlangerTime", 7.5, 0.01, 50.0),
    ("#FX#kPad1FX0FlangerFeedback", -0.5, -0.95, 0.95),
    ("#FX#kPad1FX0FlangerSpread", 0.7, 0.0, 1.0),
    ("#FX#kPad1FX0FlangerMIX", 3.25, 0.0, 1.0),
    ("#FX#kPad1FX0FlangerLFOSpeed", 0.4, 0.0001, 10.0),
    ("#FX#kPad%iFX%iFlangerLFODepth", 0.6, 0.0, 0.96),
    ("#FX#kPad1FX0FlangerPhaseFB", 1.0, 0.0, 1.0),
    ("#FX#kPad1FX0FlangerSomethingGone", 0.3, 0.0, 1.0),
]
with open(sys.argv[1], "wb") as out:
    out.write(ppch_reference.encode(records))
