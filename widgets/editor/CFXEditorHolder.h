#pragma once
// An effect's own editor view: made on the first request, with one more reference for the window that
// shows it (the shell's frame takes that one over and never drops it), and released with the effect,
// while the parameters its controls listen to still exist. The same view serves every opening.
// Thread contract: main thread.

namespace Pavo
{

template <class Editor>
class CFXEditorHolder
{
public:
    CFXEditorHolder() = default;
    CFXEditorHolder(const CFXEditorHolder&) = delete;
    CFXEditorHolder& operator=(const CFXEditorHolder&) = delete;
    ~CFXEditorHolder()
    {
        if (!view) return;
        Editor* v = view;
        view = nullptr;
        v->forget(); // the window's
        v->forget(); // our own
    }

    template <class Effect>
    Editor* get(Effect* effect)
    {
        if (!view)
        {
            view = new Editor(effect);
            view->remember();
        }
        return view;
    }
    Editor* existing() const { return view; }

private:
    Editor* view = nullptr;
};

} // namespace Pavo
