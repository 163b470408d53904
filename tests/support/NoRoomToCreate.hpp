#pragma once
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>

namespace pellix::test {

// From now on, every file the calling thread (and any thread it starts) opens to create fails with
// `error`, as on a disk with no inodes left (ENOSPC) or a user out of their inode quota (EDQUOT);
// with `folders`, every folder it makes too. What exists can still be opened, read and written.
// Irreversible for the thread: call it on a thread of the test's own, which goes with it. False
// when the system does not let a thread filter its own calls.
inline bool failCreations(int error, bool folders) {
    // A made folder jumps to the refusal, or without `folders` to the allowance just before it.
    const unsigned char toFolderRefusal = folders ? 1 : 0;
    const auto lowHalfOf = [](int argument) {
        return static_cast<unsigned>(offsetof(seccomp_data, args) + argument * sizeof(__u64));
    };
    // Each jump counts the instructions it skips.
    sock_filter program[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        /* 2 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 3 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 2),
        /* 5 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, lowHalfOf(2)),
        /* 6 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_CREAT, 7, 6),
        /* 7 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 0, 2),
        /* 8 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, lowHalfOf(1)),
        /* 9 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_CREAT, 4, 3),
        /* 10 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_creat, 3, 0),
        /* 11 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_mkdir, static_cast<unsigned char>(1 + toFolderRefusal), 0),
        /* 12 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_mkdirat, toFolderRefusal, 0),
        /* 13 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 14 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(error)),
    };
    const sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace pellix::test
