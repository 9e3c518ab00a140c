"""Runs a command under the personality rule of containers' default seccomp
profiles: personality() is refused (EPERM) for every value other than the
five those profiles allow; every other system call is allowed.

    refuse_personality.py COMMAND [ARGUMENTS...]

Such a rule refuses `setarch -R` (ADDR_NO_RANDOMIZE), while plain Wine runs.
"""

import ctypes
import os
import struct
import sys

# The values the profiles allow: PER_LINUX, UNAME26, PER_LINUX32,
# PER_LINUX32 | UNAME26, and 0xffffffff (which asks for the current one).
ALLOWED_PERSONALITIES = (0x0, 0x8, 0x20000, 0x20008, 0xffffffff)

AUDIT_ARCH_X86_64 = 0xc000003e
NR_PERSONALITY = 135  # on x86_64
PR_SET_NO_NEW_PRIVS = 38
PR_SET_SECCOMP = 22
SECCOMP_MODE_FILTER = 2
SECCOMP_RET_ALLOW = 0x7fff0000
SECCOMP_RET_ERRNO = 0x00050000
EPERM = 1

# Classic BPF, as struct sock_filter: code, jump if true, jump if false, k.
BPF_LD_W_ABS = 0x20
BPF_JEQ_K = 0x15
BPF_RET_K = 0x06
# Offsets into struct seccomp_data: nr, arch, then the arguments (the low
# half of the first, on a little-endian machine).
OFFSET_NR, OFFSET_ARCH, OFFSET_ARG0_LOW = 0, 4, 16


def personality_filter():
    """The BPF program: refuse personality() unless its value is allowed."""
    allowed = len(ALLOWED_PERSONALITIES)
    program = [
        (BPF_LD_W_ABS, 0, 0, OFFSET_ARCH),
        (BPF_JEQ_K, 0, allowed + 4, AUDIT_ARCH_X86_64),   # else allow
        (BPF_LD_W_ABS, 0, 0, OFFSET_NR),
        (BPF_JEQ_K, 0, allowed + 2, NR_PERSONALITY),      # else allow
        # personality() takes an unsigned int: the low half is the value.
        (BPF_LD_W_ABS, 0, 0, OFFSET_ARG0_LOW),
    ]
    for index, value in enumerate(ALLOWED_PERSONALITIES):
        # Equal: jump over the remaining checks and the refusal.
        program.append((BPF_JEQ_K, allowed - index, 0, value))
    program += [
        (BPF_RET_K, 0, 0, SECCOMP_RET_ERRNO | EPERM),
        (BPF_RET_K, 0, 0, SECCOMP_RET_ALLOW),
    ]
    return program


def install(program):
    """Installs the filter on this process; exec keeps it."""
    code = b''.join(struct.pack('=HBBI', *instruction)
                    for instruction in program)
    buffer = ctypes.create_string_buffer(code, len(code))

    class SockFprog(ctypes.Structure):
        _fields_ = [('len', ctypes.c_ushort), ('filter', ctypes.c_void_p)]

    fprog = SockFprog(len(program), ctypes.addressof(buffer))
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl.argtypes = [ctypes.c_int, ctypes.c_ulong, ctypes.c_void_p,
                           ctypes.c_ulong, ctypes.c_ulong]
    # Without privileges, a filter may only be installed with no new ones.
    if libc.prctl(PR_SET_NO_NEW_PRIVS, 1, None, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), 'prctl(PR_SET_NO_NEW_PRIVS)')
    if libc.prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER,
                  ctypes.addressof(fprog), 0, 0) != 0:
        raise OSError(ctypes.get_errno(), 'prctl(PR_SET_SECCOMP)')


def main():
    if len(sys.argv) < 2:
        sys.exit('usage: refuse_personality.py COMMAND [ARGUMENTS...]')
    if os.uname().machine != 'x86_64':
        sys.exit('refuse_personality.py: the filter is written for x86_64')
    install(personality_filter())
    try:
        os.execvp(sys.argv[1], sys.argv[1:])
    except OSError as error:
        sys.exit('refuse_personality.py: %s: %s' % (sys.argv[1], error))


if __name__ == '__main__':
    main()
