#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

namespace shell {

class HostWatch;
class TRunVantuscreen;

// The saver as an XScreenSaver hack: the whole show (captions and background picture included)
// drawn into a window XScreenSaver made, covering it exactly and following its size. Input,
// locking and the cursor are XScreenSaver's; the program ends when the window goes or when it
// is asked to end.
class THackForm : public QWidget {
public:
    explicit THackForm(std::uint32_t window);
    ~THackForm() override;

    bool embedded() const { return m_embedded; }
    TRunVantuscreen* runner() const { return m_runner.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Covers the host window, whose size is in device pixels.
    void fillHost(int width, int height);
    std::uint32_t m_window;
    bool m_embedded = false;
    std::unique_ptr<HostWatch> m_hostWatch;
    std::unique_ptr<TRunVantuscreen> m_runner;
};

}  // namespace shell
