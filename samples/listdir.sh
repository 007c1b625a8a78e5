#!/bin/sh
# Demo entry: lists the directory the entry runs in.
ls -la
