#!/usr/bin/env python3
"""The real program under X: the first typed key after a start.

usage: first_key_bench.py --build BUILD_DIR [--program DRAL] [--starts N]
                          [--after MS]

Starts the program N times (default 20) on an empty document with sounds on,
and types one key MS milliseconds (default 300) after its window shows, as a
writer who starts typing at once would; then a few more. For each start it
reports the longest main-thread step (DRAL_STALL_WATCH=16) from just before
the first key until the program is quiet again ("-" when no step took over
16 ms). The sound device is opened once the window is idle after its first
paint, so the first key should not wait for it.
"""
import argparse
import os
import sys
import tempfile
import time

import program_bench as pb


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the build folder (dral)")
    parser.add_argument("--program", help="the dral to measure (default: BUILD/dral)")
    parser.add_argument("--starts", type=int, default=20)
    parser.add_argument("--after", type=int, default=300,
                        help="milliseconds from the window showing to the first key")
    args = parser.parse_args()
    program = args.program or os.path.join(args.build, "dral")
    if not os.access(program, os.X_OK):
        pb.fail(f"no program at {program}: build it first")
    with tempfile.TemporaryDirectory(prefix="dral-firstkey-") as folder:
        session = pb.open_session(folder)
        try:
            sound = pb.Configuration("Misc/SoundsEnabled=True")
            stalls = []
            for n in range(args.starts):
                run = pb.Run(session, program, folder=folder, configuration=sound)
                try:
                    run.wait_shown(with_text=False)
                    time.sleep(args.after / 1000.0)
                    mark = run.stalls.mark()
                    run.session.type("T", delay=pb.KEY_DELAY_MS)
                    run.session.type("he first line", delay=pb.KEY_DELAY_MS)
                    pb.wait_quiet(run.process)
                    stall = run.stalls.longest_since(mark)
                finally:
                    run.stop()
                stalls.append(stall or 0.0)
                print(f"start {n + 1:2}/{args.starts}: first key "
                      f"{'-' if not stall else f'{stall:.1f}ms'}", flush=True)
        finally:
            session.close()
    over = [s for s in stalls if s > 16]
    print(f"longest step {max(stalls):.1f}ms; starts with a step over 16 ms: "
          f"{len(over)} of {len(stalls)}" if max(stalls) else
          f"no step over 16 ms in {len(stalls)} starts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
