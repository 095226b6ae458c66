// A short client of the lighting server, written against the published client package
// (openrgb-sdk): it lists the controllers and sets colours, as another tool on the PC would.
// Usage: node client.js PORT MODE [ARGS]
//   list             prints one JSON line per controller: name, type, LEDs, location, vendor
//   set K R G B ...  sets controller K's LEDs to the colours given (cycled), then lists
//   cut              sends half a packet header and disconnects
// Every mode ends with the line "done"; an error prints "error: ..." and exits 1.
"use strict";
const { Client } = require("openrgb-sdk");

async function main() {
    const [port, mode, ...args] = process.argv.slice(2);
    const client = new Client("lumaweave-test", Number(port), "127.0.0.1");
    await client.connect();
    if (mode === "cut") {
        client.socket.write(Buffer.from([0x4f, 0x52, 0x47, 0x42, 0, 0, 0, 0, 0x1a]));
        await new Promise((r) => setTimeout(r, 100));
        client.socket.destroy();
        console.log("done");
        return;
    }
    if (mode === "set") {
        const k = Number(args[0]);
        const device = await client.getControllerData(k);
        const rgb = args.slice(1).map(Number);
        const colours = [];
        for (let i = 0; i < device.leds.length; i++) {
            const at = (i * 3) % rgb.length;
            colours.push({ red: rgb[at], green: rgb[at + 1], blue: rgb[at + 2] });
        }
        client.updateLeds(k, colours);
    }
    const devices = await client.getAllControllerData();
    for (const d of devices)
        console.log(JSON.stringify({ name: d.name, type: d.type, leds: d.leds.length, location: d.location,
                                     vendor: d.vendor, version: client.protocolVersion,
                                     colours: d.colors.map((c) => [c.red, c.green, c.blue]) }));
    await new Promise((r) => setTimeout(r, 50));
    client.disconnect();
    console.log("done");
}

main().then(() => process.exit(0), (e) => { console.log("error: " + (e && e.message ? e.message : e)); process.exit(1); });
