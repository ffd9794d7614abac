# Sourced by the idle benchmarks: the time each thread of a process has run, from the scheduler's
# own count in nanoseconds, and the share of one core that two such readings give.

# One line per thread: id, name (spaces made dots) and nanoseconds on a core so far.
thread_times() {
    local t
    for t in /proc/"$1"/task/*; do
        [ -r "$t/schedstat" ] || continue
        printf '%s %s %s\n' "${t##*/}" "$(tr ' ' . < "$t/comm")" "$(cut -d' ' -f1 "$t/schedstat")"
    done
}

# The whole process's share of one core in per cent between readings $1 and $2 taken at the
# times $3 and $4 (seconds); a thread that began in between counts from 0.
core_share() {
    awk -v before="$1" -v after="$2" -v t0="$3" -v t1="$4" 'BEGIN {
        n = split(before, b, "\n"); for (i = 1; i <= n; ++i) { split(b[i], f, " "); was[f[1]] = f[3] }
        n = split(after, a, "\n"); sum = 0
        for (i = 1; i <= n; ++i) { split(a[i], f, " "); sum += f[3] - (f[1] in was ? was[f[1]] : 0) }
        printf "%.4f", sum / 1e9 / (t1 - t0) * 100
    }'
}

# Each thread's share, largest first.
thread_shares() {
    awk -v before="$1" -v after="$2" -v t0="$3" -v t1="$4" 'BEGIN {
        n = split(before, b, "\n"); for (i = 1; i <= n; ++i) { split(b[i], f, " "); was[f[1]] = f[3] }
        n = split(after, a, "\n")
        for (i = 1; i <= n; ++i) {
            split(a[i], f, " ")
            share = (f[3] - (f[1] in was ? was[f[1]] : 0)) / 1e9 / (t1 - t0) * 100
            printf "  thread %-8s %-16s %7.3f %%\n", f[1], f[2], share
        }
    }' | sort -k4 -rn
}
