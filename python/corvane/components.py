"""Bundled pure-component data (corvane/components.h): vapour pressures of common solvents and
process components by name (docs/components.md).

    corvane.component("MEK")["T_boil"]        # 352.75 (K)
    corvane.component("water")                # a "vapour_pressure" entry with its sources
    [c["name"] for c in corvane.components()]

A VLE case may leave out the "vapour_pressure" of a component named here, or name the bundled
component in its place: VleSystem(model, {"EtOH": "ethanol", "water": "water"}).
"""
import json

from . import _native
from .core import Error


def _lib():
    return _native.lib()  # typed there, with the rest of the C interface


def components():
    """Every bundled component as a dict: name, aliases, CAS, form ("dippr101": A..E, or
    "antoine": A..C with P_unit "bar" and T_unit "C"),
    T_range (in the T unit), source, T_boil (K), T_boil_source."""
    L = _lib()
    return [json.loads(L.corvane_component_json(i).decode()) for i in range(L.corvane_component_count())]


def component(name):
    """The bundled component of that name, alias or CAS number (case ignored); Error when there
    is none."""
    L = _lib()
    i = L.corvane_component_find(str(name).encode())
    if i < 0:
        raise Error("no bundled component is named %r (corvane.components() lists them)" % name)
    return json.loads(L.corvane_component_json(i).decode())
