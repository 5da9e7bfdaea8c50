# Sourced by the end-to-end scripts: LIBFAKETIME, the library that a script preloads
#   LD_PRELOAD="$LIBFAKETIME" FAKETIME="@2026-12-20 22:00:00" kov ...
# so that kov's clock starts at that local time (TZ) and runs on. The faketime wrapper is
# not used: it keeps a semaphore and shared memory named after its PID and leaves them
# behind when a signal ends it (a closed tmux pane, a test's kill), after which a later
# wrapper that gets the same PID refuses to start.
LIBFAKETIME=$(ls /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
