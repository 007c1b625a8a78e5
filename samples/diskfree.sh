#!/bin/sh
# Demo entry: free space on the filesystem of the entry's directory.
df -h .
