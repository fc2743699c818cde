#!/usr/bin/env python3
"""The real program under X: reopening a long document where the writer left
off, against reopening it at the top.

usage: reopen_bench.py --build BUILD_DIR [--program DRAL] [--documents FOLDER]
                       [--only NAME ...] [--rounds N]

In one program folder (its own dral.ini), the document named on the command
line is opened again and again; each start leaves it either at the top
(Ctrl+Home) or at its very end (Ctrl+End) for the next, by turns. For each
generated document (100 KB, 1 MB, 10 MB) it reports, as medians of the
rounds:

  top        wall time from the start to the window showing text, when the
             document was left at the top
  restored   the same when it was left at its end (the caret and the view
             come back there), and the difference
  stall      after each: the longest main-thread step (DRAL_STALL_WATCH=16)
             from the window showing text until the program is quiet; "-"
             when no step took over 16 ms

The first start (cold caches) is not counted. Timings are noisy on a shared
machine: compare runs made one after the other.
"""
import argparse
import os
import shutil
import statistics
import tempfile
import time

import program_bench as pb
from program_bench import xsession


def start(session, binary, document):
    program = xsession.Program(session, binary, [document], {"DRAL_STALL_WATCH": "16"})
    pb.window_of(session, program.pid)
    end = time.monotonic() + 180
    while not session.screen.shows_text():
        if time.monotonic() > end or not program.alive():
            pb.fail("the window never showed text")
        time.sleep(0.005)
    return program, time.monotonic() - program.started


def measure(session, program_path, document, folder, rounds):
    program_folder, binary = xsession.make_program_folder(program_path, folder)
    try:
        copy = os.path.join(program_folder, os.path.basename(document))
        shutil.copy2(document, copy)
        top, restored, stalls, top_stalls = [], [], [], []
        leave_at_end = True
        for run in range(2 * rounds + 1):
            program, shown = start(session, binary, copy)
            log = pb.StallLog(program.stderr_path)
            mark = log.mark()
            pb.wait_quiet(program.process)
            if run > 0:
                (restored if not leave_at_end else top).append(shown * 1000)
                (stalls if not leave_at_end else top_stalls).append(log.longest_since(mark) or 0.0)
            session.keys("ctrl+End" if leave_at_end else "ctrl+Home")
            pb.wait_quiet(program.process)
            session.keys("ctrl+q")
            program.wait_exit(60)
            leave_at_end = not leave_at_end
        return (statistics.median(top), statistics.median(restored), max(top_stalls),
                max(stalls))
    finally:
        shutil.rmtree(program_folder, ignore_errors=True)


def stall_text(stall):
    return f"{stall:6.1f}ms" if stall else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the build folder (dral)")
    parser.add_argument("--program", help="the dral to measure (default: BUILD/dral)")
    parser.add_argument("--documents", help="folder of the generated documents")
    parser.add_argument("--only", nargs="*", help="document names to measure")
    parser.add_argument("--rounds", type=int, default=3, help="starts of each kind counted")
    parser.add_argument("--verbose", action="store_true", help="show each longest stall's line")
    options = parser.parse_args()
    pb.VERBOSE = options.verbose
    program = os.path.abspath(options.program or os.path.join(options.build, "dral"))
    if not os.access(program, os.X_OK):
        pb.fail(f"{program} is not built")
    documents = [d for d in pb.make_documents(options.documents or
                                              os.path.join(options.build, "bench-documents"))
                 if d[0].startswith("prose-")]
    if options.only:
        documents = [d for d in documents if d[0] in options.only]
    with tempfile.TemporaryDirectory(prefix="dral-bench-") as folder:
        with pb.open_session(folder) as session:
            print(f"program: {program}")
            print(f"{'document':16} {'top':>9} {'stall':>8} {'restored':>9} {'more':>8} "
                  f"{'stall':>8}")
            for name, path in documents:
                top, restored, top_stall, stall = measure(session, program, path, folder,
                                                          options.rounds)
                print(f"{name:16} {top:7.0f}ms {stall_text(top_stall):>8} {restored:7.0f}ms "
                      f"{restored - top:6.0f}ms {stall_text(stall):>8}", flush=True)
            print("target: restored <= top + 50 ms, no stall over 16 ms (10 MB)")


if __name__ == "__main__":
    main()
