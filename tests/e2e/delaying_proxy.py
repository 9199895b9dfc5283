#!/usr/bin/env python3
"""A tunnel to a serial server, as a slow link makes one: a client is accepted at once (the
tunnel's near end), its far end is connected SETUP ms later (the round trips of the tunnel's
own set-up and of the far connect), and from then on every chunk travels LATENCY ms each way,
in order. What the client sends meanwhile waits for the far end. One end's close reaches the
other after the latency. Prints the port it listens on, then serves until killed.

Usage: delaying_proxy.py TARGET_PORT SETUP_MS LATENCY_MS
"""
import asyncio
import socket
import sys


def acknowledge_now(reader_side):
    """What was read is acknowledged at once: a server that lets Nagle hold its next write until
    then (ser2net does) must not wait for our delayed ACK, which is no part of the link."""
    sock = reader_side.get_extra_info("socket")
    if sock is not None and hasattr(socket, "TCP_QUICKACK"):
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)


async def carry(reader, writer, latency, reader_side):
    """Every chunk from reader to writer, each delayed by latency after it came."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def deliver():
        while True:
            due, chunk = await queue.get()
            await asyncio.sleep(max(0.0, due - loop.time()))
            if chunk is None:
                break
            writer.write(chunk)
            await writer.drain()
        writer.close()

    delivering = asyncio.ensure_future(deliver())
    try:
        while chunk := await reader.read(4096):
            acknowledge_now(reader_side)
            queue.put_nowait((loop.time() + latency, chunk))
    except ConnectionError:
        pass
    queue.put_nowait((loop.time() + latency, None))
    try:
        await delivering
    except ConnectionError:
        pass


async def main():
    target, setup, latency = int(sys.argv[1]), int(sys.argv[2]) / 1000, int(sys.argv[3]) / 1000

    async def client(near_reader, near_writer):
        await asyncio.sleep(setup)
        try:
            far_reader, far_writer = await asyncio.open_connection("127.0.0.1", target)
        except OSError:
            near_writer.close()
            return
        await asyncio.gather(carry(near_reader, far_writer, latency, near_writer),
                             carry(far_reader, near_writer, latency, far_writer))

    server = await asyncio.start_server(client, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
