#pragma once
// Serving a block longer than an object was set up for: consecutive pieces of at most `piece` frames
// cover [0, frames), each handed to run(offset, n) in order. Audio thread; no allocation.

namespace DSP
{
template <typename Int, typename Run> inline void forEachPiece(Int frames, Int piece, Run&& run)
{
    if (piece < 1) piece = frames; // nothing to cut by: one piece
    for (Int done = 0; done < frames;)
    {
        const Int n = frames - done < piece ? frames - done : piece;
        run(done, n);
        done += n;
    }
}

// A channel of a piece: the pointer moved on by the piece's offset; a missing channel stays missing.
inline float* pieceOf(float* channel, long offset)
{
    return channel ? channel + offset : nullptr;
}
} // namespace DSP
