#pragma once
// Text holders over fixed-capacity buffers: parameter ids and names live in these.

namespace Core
{

class IString
{
public:
    virtual ~IString() = default;
    virtual void set(const char* text) = 0;
    virtual const char* get() const = 0;
};

class CString : public IString
{
public:
    // Binds a buffer it does not own; capacity counts the terminator.
    CString(char* buffer, int capacity) : buffer_(buffer), capacity_(capacity) {}
    CString(const CString&) = delete;
    CString& operator=(const CString&) = delete;

    void set(const char* text) override;
    const char* get() const override { return buffer_; }
    int compare(const char* text) const;
    // dest holds at least capacity() bytes.
    void copyTo(char* dest) const;
    int capacity() const { return capacity_; }

protected:
    void rebind(char* buffer, int capacity)
    {
        buffer_ = buffer;
        capacity_ = capacity;
    }

private:
    char* buffer_;
    int capacity_;
};

template <int N> class CStringBufferd : public CString
{
public:
    CStringBufferd() : CString(storage_, N) { storage_[0] = 0; }
    explicit CStringBufferd(const char* text) : CStringBufferd() { set(text); }
    CStringBufferd(const CStringBufferd& other) : CStringBufferd() { set(other.get()); }
    CStringBufferd& operator=(const CStringBufferd& other)
    {
        set(other.get());
        return *this;
    }

private:
    char storage_[N];
};

} // namespace Core
