"""Manifest lines of the modulation effects' models: key=value fields, split into segments that each
begin at a "rate=" field (a sample-rate change starts a new segment)."""


def split_segments(fields):
    segments = []
    for field in fields:
        key, value = field.split("=", 1)
        if key == "rate" or not segments:
            segments.append({})
        segments[-1][key] = value
    return segments
