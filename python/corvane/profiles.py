"""Sigma profiles from files, for the COSMO-SAC models (corvane/sigma_profile.h; the forms
are described in docs/sigma-profiles.md).

    p = corvane.read_sigma_profile("examples/profiles/polar.tsv")
    p.total        # 51 segment areas (A^2) on p.sigma = -0.025..0.025 e/A^2
    p.volume       # cavity volume (A^3), None when the file gives none
    p.parts        # 3 x 51 (non-hydrogen-bonding, OH, other), None for a one-profile file
"""
import ctypes
import math
from collections import namedtuple

import numpy as np

from . import _native
from .core import Error

POINTS = 51
_ERRLEN = 4096

SigmaProfile = namedtuple("SigmaProfile", "file volume area sigma total parts")

def _lib():
    return _native.lib()  # typed there, with the rest of the C interface


def _dp(a):
    return a.ctypes.data_as(ctypes.POINTER(ctypes.c_double))


def sigma_grid():
    """The 51 charge densities of the COSMO-SAC grid, (k - 26)/1000 e/A^2."""
    s = (np.arange(1, POINTS + 1) - 26) / 1000.0
    s[-1] = 0.025
    return s


def read_sigma_profile(path):
    """Reads a sigma-profile file; Error ("FILE:LINE: what") when it cannot be used."""
    volume, area = ctypes.c_double(), ctypes.c_double()
    total = np.zeros(POINTS)
    parts = np.zeros(3 * POINTS)
    err = ctypes.create_string_buffer(_ERRLEN)
    n = _lib().corvane_sigma_profile_read(str(path).encode(), ctypes.byref(volume), ctypes.byref(area),
                                          _dp(total), _dp(parts), err, _ERRLEN)
    if n == 0:
        raise Error(err.value.decode("utf-8", "replace"))
    return SigmaProfile(str(path), None if math.isnan(volume.value) else volume.value, area.value,
                        sigma_grid(), total, parts.reshape(3, POINTS) if n == 3 else None)


def find_sigma_profile(folder, name):
    """The profile file of component `name` in a folder used as a database by name."""
    out = ctypes.create_string_buffer(4096)
    err = ctypes.create_string_buffer(_ERRLEN)
    if not _lib().corvane_sigma_profile_find(str(folder).encode(), name.encode(), out, 4096, err, _ERRLEN):
        raise Error(err.value.decode("utf-8", "replace"))
    return out.value.decode()
