// SPDX-License-Identifier: GPL-3.0-or-later
// ThreadSanitizer builds only. The distribution's Qt is not instrumented: when a QMutex is
// contended, the lock is taken and given back inside Qt, where the sanitizer cannot see it, and
// every access the mutex guards would be reported as a race; likewise a QThread::wait() that
// returns because the thread ended. These definitions stand in for Qt's out-of-line functions in
// the program (calls from inside Qt still go to Qt's own), call Qt's, and tell the sanitizer
// what happened.
#include <QMutex>
#include <QThread>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

namespace {
template<typename Function>
Function real(const char *symbol)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, symbol));
}
} // namespace

void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto lock = real<void (*)(QBasicMutex *)>("_ZN11QBasicMutex12lockInternalEv");
    lock(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto lock = real<bool (*)(QBasicMutex *, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = lock(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    static const auto unlock = real<void (*)(QBasicMutex *)>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(this);
    unlock(this);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto lock = real<void (*)(QMutex *)>("_ZN6QMutex4lockEv");
    lock(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto try_lock = real<bool (*)(QMutex *, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = try_lock(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto unlock = real<void (*)(QMutex *)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    unlock(this);
}

// The end of a thread's run, as the thread's last signal tells it, is what a wait that returns
// true has seen.
void QThread::start(Priority priority)
{
    static const auto start
        = real<void (*)(QThread *, Priority)>("_ZN7QThread5startENS_8PriorityE");
    connect(
        this, &QThread::finished, this, [this] { __tsan_release(this); }, Qt::DirectConnection);
    start(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto wait
        = real<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = wait(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto wait = real<bool (*)(QThread *, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = wait(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}
