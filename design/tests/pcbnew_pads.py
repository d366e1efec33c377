#!/usr/bin/python3
"""Prints what KiCad's own board reader finds in a .kicad_pcb file, as JSON:
every footprint with its designator, side and pads (number, position in mm,
type, net), and with --d356 FILE, --pos FILE or --csv FILE also writes the
board's IPC-D-356 netlist or its placement list (.pos or CSV, in mm).
The design importer's tests compare their reading of the demo boards with it."""
import json
import sys

import pcbnew

KINDS = {
    pcbnew.PAD_ATTRIB_PTH: "through_hole",
    pcbnew.PAD_ATTRIB_SMD: "smd",
    pcbnew.PAD_ATTRIB_CONN: "edge_connector",
    pcbnew.PAD_ATTRIB_NPTH: "unplated_hole",
}


def main():
    board = pcbnew.LoadBoard(sys.argv[1])
    options = dict(zip(sys.argv[2::2], sys.argv[3::2]))
    if "--d356" in options:
        pcbnew.IPC356D_WRITER(board).Write(options["--d356"])
    for option, csv in (("--pos", False), ("--csv", True)):
        if option in options:
            # millimetres, every footprint, both sides, board origin
            exporter = pcbnew.PLACE_FILE_EXPORTER(board, True, False, False, True, True, csv, False)
            with open(options[option], "w") as out:
                out.write(exporter.GenPositionData())
    footprints = []
    for footprint in board.GetFootprints():
        pads = []
        for pad in footprint.Pads():
            position = pad.GetPosition()
            pads.append({
                "number": pad.GetNumber(),
                "x": pcbnew.ToMM(position.x),
                "y": pcbnew.ToMM(position.y),
                "kind": KINDS[pad.GetAttribute()],
                "net": pad.GetNetname(),
            })
        position = footprint.GetPosition()
        footprints.append({
            "designator": footprint.GetReference(),
            "x": pcbnew.ToMM(position.x),
            "y": pcbnew.ToMM(position.y),
            "side": "bottom" if footprint.IsFlipped() else "top",
            "pads": pads,
        })
    json.dump({"footprints": footprints}, sys.stdout)


main()
