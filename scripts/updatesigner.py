"""Finds and runs orvo-update-sign for the update package scripts."""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TARGET = "orvo-update-sign"


class SignerError(Exception):
    pass


def find_signer(given=None):
    """The signing program: the given one, $ORVO_UPDATE_SIGN, or the build
    folder's, built when it is missing."""
    program = given or os.environ.get("ORVO_UPDATE_SIGN")
    if program:
        if not os.access(program, os.X_OK):
            raise SignerError(f"{program} is not an executable program")
        return program
    preset = os.environ.get("ORVO_PRESET", "dev")
    program = os.path.join(ROOT, "build", preset, "platform", "Updates", TARGET)
    if not os.access(program, os.X_OK):
        print(f"building {TARGET} in build/{preset}", file=sys.stderr)
        for command in (["cmake", "--preset", preset],
                        ["cmake", "--build", "--preset", preset, "--target", TARGET]):
            result = subprocess.run(command, cwd=ROOT, stdout=subprocess.DEVNULL)
            if result.returncode != 0:
                raise SignerError(f"cannot build {TARGET}: {' '.join(command)} failed")
    return program


def run_signer(program, arguments):
    """The first line the signing program prints; SignerError when it fails."""
    result = subprocess.run([program] + arguments, stdout=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise SignerError(f"{TARGET} {arguments[0]} failed")
    return result.stdout.strip()
